#pragma once
// A C library locale whose decimal point is a comma (de_DE.UTF-8), for the
// tests that show the program's numbers keep "." under any locale.
// scripts/install-deps.sh builds the locale where the system lacks it.

#include <clocale>
#include <cstring>
#include <string>

class DecimalCommaLocale {
public:
    // Sets LC_ALL to de_DE.UTF-8 while it lives; the locale before comes
    // back at the end.
    DecimalCommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
        ok_ = std::setlocale(LC_ALL, kName) && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool ok() const { return ok_; }
    static std::string why() {
        return std::string(kName) + " is missing or writes no decimal comma: scripts/install-deps.sh builds it";
    }

private:
    static constexpr const char* kName = "de_DE.UTF-8";
    std::string saved_;
    bool ok_ = false;
};
