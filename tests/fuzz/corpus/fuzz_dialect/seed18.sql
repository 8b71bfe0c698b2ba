create table 'informix'.order
  (
    num serial8,
    customer integer,
    placed date,
    due date,
    total money(12,2),
    stamp datetime year to minute
  )