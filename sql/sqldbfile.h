// Where a database lives: the SQLite file "name.db" in the first directory
// of DBPATH (colon-separated) that holds it, else in the current
// directory; a name with a "/" is a path as given (".db" added when the
// name alone does not exist). A "@server" after the name is dropped.
#pragma once

#include <string>

std::string sqlDatabaseFile(std::string name);
