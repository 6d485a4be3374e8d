// Which database the board keeps its results in.
#pragma once

#include <QString>
#include <optional>

namespace skore {

// An SQLite file by default: one server, nothing to set up. A PostgreSQL URL
// when several servers share one database.
struct DatabaseConfig {
    enum class Engine { SQLite, PostgreSQL };

    Engine engine = Engine::SQLite;
    QString sqlitePath = QStringLiteral("skore.sqlite");
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    // How long a writer waits for SQLite's lock, and PostgreSQL's connect
    // limit, before the request is answered as "database unavailable".
    int busyTimeoutMs = 2000;
    int connectTimeoutSeconds = 3;

    // "postgresql://user:password@host:port/database" (also "postgres://") or
    // a file name. nullopt with *error set for a URL that cannot be used.
    static std::optional<DatabaseConfig> fromArgument(const QString &argument,
                                                      QString *error = nullptr);

    // The engine and where it is, without the password: for the log.
    QString describe() const;

    // The Qt SQL driver name.
    QString driver() const;
};

} // namespace skore
