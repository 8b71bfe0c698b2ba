-- seed data
insert into 'informix'.group values ('RET', 'Retail', 1)