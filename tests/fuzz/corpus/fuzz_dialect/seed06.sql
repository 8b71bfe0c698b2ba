{ TABLE "informix".group row size = 47 number of columns = 3 index size = 9 }
create table 'informix'.group
  (
    code char(4) not null constraint 'informix'.nn_group_code,
    name varchar(40),
    order smallint default 0,
    primary key (code) constraint 'informix'.pk_group
  ) extent size 16 next size 16 lock mode row