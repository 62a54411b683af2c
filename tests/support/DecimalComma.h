#pragma once
// A C library locale whose decimal point is a comma (de_DE.UTF-8), for the
// tests that show the program's numbers keep "." under any locale. A system
// without it gets it compiled by localedef into a folder of the test's own,
// found through LOCPATH.

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstring>
#include <string>

class DecimalCommaLocale {
public:
    // Sets LC_ALL to de_DE.UTF-8 while it lives; the locale before (and
    // LOCPATH) comes back at the end.
    DecimalCommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)), savedPath_(qgetenv("LOCPATH")) {
        if (!std::setlocale(LC_ALL, kName)) compile();
        ok_ = std::setlocale(LC_ALL, kName) && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
        if (!ok_ && why_.empty()) why_ = std::string(kName) + " does not write a decimal comma";
    }
    ~DecimalCommaLocale() {
        // LOCPATH goes back too: left set, it reaches the locale changes of
        // the tests that come later, and the leak checker then reports a
        // copy of the path that the C library keeps.
        if (savedPath_.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", savedPath_);
        std::setlocale(LC_ALL, saved_.c_str());
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool ok() const { return ok_; }
    // Why the locale could not be set.
    const std::string& why() const { return why_; }

private:
    static constexpr const char* kName = "de_DE.UTF-8";

    void compile() {
        static QTemporaryDir folder;  // kept for the rest of the program
        if (!folder.isValid()) {
            why_ = "no temporary folder for the locale";
            return;
        }
        const QString target = folder.filePath(QString::fromLatin1(kName));
        if (!QDir(target).exists()) {
            QProcess p;
            p.start(QStringLiteral("localedef"), {"-i", "de_DE", "-f", "UTF-8", target});
            // localedef ends with 1 on mere warnings; the folder tells.
            if (!p.waitForFinished(120000) || !QDir(target).exists()) {
                why_ = "localedef could not build " + std::string(kName) +
                       " (the system's locales package?): " + p.readAllStandardError().toStdString();
                return;
            }
        }
        qputenv("LOCPATH", folder.path().toLocal8Bit());
    }

    std::string saved_;
    QByteArray savedPath_;
    bool ok_ = false;
    std::string why_;
};
