{ The schema and seed data of a small order-entry application, written as
  the server's export and a hand-made seed script write them: owners in
  single and double quotes, privileges and roles, keywords as table and
  column names, storage clauses, a view, and seed rows that use MDY,
  TODAY, CURRENT, USER and UNITS. }

create database erp in datadbs with buffered log;

grant dba to "informix";
grant connect to "public";
grant resource to 'informix';
create role clerk;
grant clerk to joe;
grant default role clerk to "public";

{ TABLE "informix".group row size = 47 number of columns = 3 index size = 9 }
create table 'informix'.group
  (
    code char(4) not null constraint 'informix'.nn_group_code,
    name varchar(40),
    order smallint default 0,
    primary key (code) constraint 'informix'.pk_group
  ) extent size 16 next size 16 lock mode row;

revoke all on 'informix'.group from "public" as 'informix';
grant select on 'informix'.group to "public" as 'informix';
grant select, update (name, order), insert, delete, index on 'informix'.group to clerk as 'informix';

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
  ) in datadbs extent size 32 next size 32 lock mode row;

revoke all on "informix".customer from "public" as "informix";
grant select, insert, update, delete on "informix".customer to clerk as "informix" with grant option;

create index 'informix'.ix_customer_group on 'informix'.customer (group) using btree;
alter table 'informix'.customer add constraint (foreign key (group)
    references 'informix'.group (code) constraint 'informix'.fk_customer_group);

create raw table 'informix'.import_log (line integer, text varchar(255));
create standard table if not exists 'informix'.holiday (day date, name char(30));
create unique index if not exists 'informix'.ix_holiday on 'informix'.holiday (day);

create table 'informix'.order
  (
    num serial8,
    customer integer,
    placed date,
    due date,
    total money(12,2),
    stamp datetime year to minute
  );
create view 'informix'.open_order (num, customer, due) as
    select num, customer, due from 'informix'.order where due >= mdy(1, 1, 2024);

grant select on 'informix'.open_order to "public";
grant execute on function "informix".erp_version to "public";
grant usage on language spl to "public";
set constraints all deferred;
set role clerk;

-- seed data
insert into 'informix'.group values ('RET', 'Retail', 1);
insert into group (code, name, order) values ('WHO', 'Wholesale', 2);
insert into 'informix'.customer (id, group, name, from, to)
    values (0, 'RET', 'Ana Lima', mdy(3, 7, 2024), mdy(12, 31, 2024));
insert into 'informix'.customer (id, group, name, from, to)
    values (0, 'WHO', 'Bruno Dias', mdy(2, 29, 2024), mdy(2, 28, 2025));
insert into customer (id, group, name, from, default) values (0, 'RET', 'Carla Reis', today - 1 units day, 'N');
insert into erp:'informix'.holiday values (mdy(12, 25, 2024), 'Christmas');
insert into erp:holiday values (mdy(1, 1, 2025), 'New Year');
insert into 'informix'.order (num, customer, placed, due, total, stamp)
    values (0, 1, mdy(3, 8, 2024), extend(mdy(3, 8, 2024), year to day) + 30 units day, 120.50,
            current year to minute);
insert into 'informix'.order values (0, 2, mdy(4, 1, 2024), mdy(4, 1, 2024) + 1 units month, 99.99, null);
insert into 'informix'.open_order (customer, due) values (1, mdy(6, 30, 2024));
update 'informix'.customer set balance = 10.5 where name[1,3] = 'Ana';
update 'informix'.customer set to = from + 365 units day where to is null;
update statistics high for table 'informix'.customer;
revoke clerk from joe;
drop role clerk;
