insert into 'informix'.customer (id, group, name, from, to)
    values (0, 'RET', 'Ana Lima', mdy(3, 7, 2024), mdy(12, 31, 2024))