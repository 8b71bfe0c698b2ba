insert into 'informix'.order (num, customer, placed, due, total, stamp)
    values (0, 1, mdy(3, 8, 2024), extend(mdy(3, 8, 2024), year to day) + 30 units day, 120.50,
            current year to minute)