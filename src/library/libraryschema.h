#pragma once

#include <QString>

class QSqlDatabase;

// The tables of the library database, step by step. The version lives in the
// database's user_version; each step brings a database from the version
// before it to its own, and a new program only adds steps.
class LibrarySchema {
public:
    static constexpr int CurrentVersion = 2;

    // The database's version; -1 with the reason when it cannot be read.
    static int version(QSqlDatabase& database, QString& error);
    // Runs the steps from the database's version up to `target`, inside the
    // caller's transaction, and sets the version. False with the reason.
    static bool upgrade(QSqlDatabase& database, int fromVersion, int target, QString& error);
};
