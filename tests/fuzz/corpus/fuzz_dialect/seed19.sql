create view 'informix'.open_order (num, customer, due) as
    select num, customer, due from 'informix'.order where due >= mdy(1, 1, 2024)