FUNCTION show(v)
  DEFINE v INTEGER
  LET counter = counter + v
  DISPLAY "value ", v
END FUNCTION

FUNCTION unused()
END FUNCTION
