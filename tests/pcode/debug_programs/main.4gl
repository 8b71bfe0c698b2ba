MAIN
  DEFINE i INTEGER, rec RECORD a INTEGER, b CHAR(8) END RECORD
  OPEN CHANNEL out
  LET i = 5  LET rec.a = 7  LET rec.b = "seven"
  CALL show(i)
  CALL show(rec.a)
END MAIN
