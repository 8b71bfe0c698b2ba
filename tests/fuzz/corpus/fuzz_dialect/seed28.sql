insert into 'informix'.customer (id, group, name, from, to)
    values (0, 'WHO', 'Bruno Dias', mdy(2, 29, 2024), mdy(2, 28, 2025))