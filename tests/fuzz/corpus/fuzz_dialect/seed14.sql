alter table 'informix'.customer add constraint (foreign key (group)
    references 'informix'.group (code) constraint 'informix'.fk_customer_group)