#pragma once
// A fresh keyed database in a temporary folder, for tests: `path` is the
// file, `conn` is open on it as the program opens its database. Also the
// ways the file goes bad under the open connection, for tests of what a
// user is told then.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

#include "platform/AdoDb.h"
#include "platform/DbSchema.h"

struct TestDb {
    QTemporaryDir dir;
    QString path;
    TADOConnection conn;

    explicit TestDb(bool seed = false) {
        path = dir.path() + "/db/tmsdb.mdb";
        QString err;
        if (!tms::createDatabase(path, tms::kDatabasePassword, seed, &err)) throw std::runtime_error(err.toStdString());
        conn.Open(makeConnectionString(path, tms::kDatabasePassword));
    }

    // The file's bytes as they are now.
    QByteArray bytes() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Writes `content` over the file in place, as a copy over it does.
    void overwrite(const QByteArray& content) const {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
            throw std::runtime_error("cannot overwrite the database file");
    }
    // A database made with another key copied over the file.
    void copyAnotherKeysFileOver() const { overwrite(otherFile("another key").bytes); }
    // The file cut to `size` bytes.
    void cutTo(qint64 size) const {
        if (!QFile::resize(path, size)) throw std::runtime_error("cannot cut the database file");
    }
    // A good database of the program's key renamed over the file, as a
    // backup put back in its place is.
    void renameAnotherFileOver() const {
        const QString other = otherFile(tms::kDatabasePassword).path;
        if (std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) != 0)
            throw std::runtime_error("cannot rename over the database file");
    }

private:
    struct TOther {
        QString path;
        QByteArray bytes;
    };
    TOther otherFile(const char* key) const {
        TOther o{dir.path() + "/other.mdb", {}};
        QFile::remove(o.path);
        QString err;
        if (!tms::createDatabase(o.path, key, false, &err)) throw std::runtime_error(err.toStdString());
        QFile f(o.path);
        if (f.open(QIODevice::ReadOnly)) o.bytes = f.readAll();
        return o;
    }
};

// A message shown about the database file `path`: in Chinese, naming the
// file, and without a word of English beside the file's name.
inline bool namesFileInChinese(const QString& text, const QString& path) {
    const QString file = QDir::toNativeSeparators(path);
    return text.contains(file) && text.contains(QRegularExpression(QStringLiteral("\\p{Han}"))) &&
           !QString(text).remove(file).contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}
