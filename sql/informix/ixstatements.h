// The statement steps of ixRewrite (ixdialect.h) and what their files
// share. ixdialect.cpp runs the steps in their order and rewrites SELECT;
// ixspecial.cpp takes the statements the adapter carries out itself;
// ixchange.cpp INSERT, UPDATE and DELETE; ixcreate.cpp CREATE TABLE,
// TRUNCATE and whatever else passes to SQLite; ixalter.cpp ALTER TABLE,
// the INDEX statements and RENAME.
//
// A step changes only what is written for the tokens (IxTok::out): the
// tokens and their positions (sig) stay as they were given.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sql/informix/ixdialect.h"
#include "sql/informix/ixrewrite.h"

// A table name at sig[k] (owner.table too); k moves past it.
std::string ixTableName(const IxToks& toks, const IxSig& sig, size_t& k);
// The first position from k of word w outside the parentheses opened
// after k, or sig.size().
size_t ixOuterWord(const IxToks& toks, const IxSig& sig, size_t k, IxWord w);

// --- the steps -----------------------------------------------------------------------

// DATABASE, CREATE/CLOSE/DROP DATABASE, SET LOCK MODE, BEGIN/COMMIT/
// ROLLBACK WORK and the statements that change nothing in SQLite: out
// says what the adapter does (anything after the statement's own words is
// an error of the statement). False for the other statements.
bool ixSpecialStatement(const IxToks& toks, const IxSig& sig, IxStatement& out);
// INSERT: the values stored into typed columns and the serial.
void ixInsertStatement(IxToks& toks, const IxSig& sig, IxStatement& out, const IxCatalog& catalog,
                       IxTables& tables);
// UPDATE and DELETE: the values of UPDATE, and WHERE CURRENT OF a cursor
// as the rowid of its row.
void ixChangeStatement(IxToks& toks, const IxSig& sig, IxStatement& out, const IxCatalog& catalog,
                       IxTables& tables);
// The schema statements and whatever else passes to SQLite.
void ixOtherStatement(IxToks& toks, const IxSig& sig, IxStatement& out);
// The schema statements of the adapter's own or rewritten for SQLite;
// false for the others.
bool ixSchemaStatement(IxToks& toks, const IxSig& sig, IxStatement& out);

// --- column and table definitions (CREATE TABLE, ALTER TABLE) ------------------------

// Rewrites the type phrase of a column definition starting at sig[k];
// returns true for a SERIAL column (only the first of a table is one).
bool ixTypePhrase(IxToks& toks, const IxSig& sig, size_t k, size_t end, bool allowSerial,
                  std::string& serialStart);
// The words of positions [from, to) as written, one blank between each:
// a declared type as sqlParseDeclType reads it.
std::string ixTypeText(const IxToks& toks, const IxSig& sig, size_t from, size_t to);
// The words that begin a constraint of a column or table definition.
bool ixConstraintStart(const IxToks& toks, const IxSig& sig, size_t k);
// The constraints of one element [from, to): a name written after its
// constraint ("UNIQUE (a) CONSTRAINT u") goes before it, DISTINCT is
// UNIQUE, and a DEFAULT of TODAY becomes an expression SQLite takes.
void ixConstraints(IxToks& toks, const IxSig& sig, size_t from, size_t to);
