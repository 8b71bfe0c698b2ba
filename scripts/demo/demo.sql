-- The demo database of a small business: its customers and their orders.
-- Made with the sqlite3 shell: sqlite3 demo.db < demo.sql
-- Amounts are declared "TEXT DECIMAL(10,2)": SQLite keeps them as exact
-- text (no binary floating point), and the runner reads them as DECIMAL.
-- Dates are kept as 'YYYY-MM-DD' text, which the runner reads as DATE.
CREATE TABLE customer (
  id    INTEGER PRIMARY KEY,
  name  CHAR(20) NOT NULL,
  city  CHAR(15),
  phone CHAR(11)
);
CREATE TABLE orders (
  id          INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customer (id),
  order_date  DATE,
  amount      TEXT DECIMAL(10,2) NOT NULL
);
INSERT INTO customer VALUES (101, 'Alder Books', 'Lyon', '04 72 10 20');
INSERT INTO customer VALUES (102, 'Birch & Sons', 'Nantes', '02 40 11 22');
INSERT INTO customer VALUES (103, 'Cedar Cafe', 'Lille', '03 20 33 44');
INSERT INTO customer VALUES (104, 'Dune Surf Shop', 'Biarritz', '05 59 55 66');
INSERT INTO customer VALUES (105, 'Elm Garage', 'Dijon', '03 80 77 88');
INSERT INTO orders VALUES (1, 101, '2026-01-05', '120.50');
INSERT INTO orders VALUES (2, 103, '2026-01-09', '45.00');
INSERT INTO orders VALUES (3, 101, '2026-01-17', '89.99');
INSERT INTO orders VALUES (4, 102, '2026-02-02', '310.00');
INSERT INTO orders VALUES (5, 104, '2026-02-11', '19.95');
INSERT INTO orders VALUES (6, 103, '2026-02-20', '62.40');
INSERT INTO orders VALUES (7, 101, '2026-03-01', '15.25');
INSERT INTO orders VALUES (8, 104, '2026-03-08', '240.10');
INSERT INTO orders VALUES (9, 102, '2026-03-15', '75.35');
INSERT INTO orders VALUES (10, 103, '2026-03-29', '8.60');
INSERT INTO orders VALUES (11, 105, '2026-04-02', '130.00');
INSERT INTO orders VALUES (12, 105, '2026-04-10', '54.90');
