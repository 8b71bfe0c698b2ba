MAIN
  LET x = 3
  WRITE "lost" TO nowhere
END MAIN
