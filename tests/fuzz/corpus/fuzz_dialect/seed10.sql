create table "informix".customer
  (
    id serial not null,
    group char(4),
    name char(30) not null,
    from date,
    to date,
    default char(1) default 'Y',
    created datetime year to second default current year to second,
    created_by char(20) default user,
    balance decimal(12,2) default 0,
    primary key (id) constraint "informix".pk_customer
  ) in datadbs extent size 32 next size 32 lock mode row