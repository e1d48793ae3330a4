/*
 * Maps locale names to numeric language ids, and those ids to a display name, a two-letter code
 * and a number offset. One constant table serves both directions and nothing is stored between
 * calls. UserDefaultLangId hands the system's locale name to LangIdFromLocaleName, and the id it
 * returns can go straight into LanguageName. Names that match nothing still end in a usable
 * result, because LanguageName fills in English values for an id it cannot find.
 */
#include "base/Environment.h"

#include <QLocale>

#include <array>

namespace
{
// The group alone decides code and offset, so all regions of one language share them. The
// language-neutral row counts as English.
enum class ELanguageGroup
{
    German,
    English,
    French,
    Spanish
};

// Row order matters: the first row with a locale of a given language is the fallback for its
// unlisted regions, so en_US has to stay ahead of en_GB.
struct SLanguageRow
{
    // Unique within the table; LanguageName stops at the first match.
    uint16_t langid;
    const char* locale; // locale name that maps to the id; nullptr when no locale does
    const char* name;
    ELanguageGroup group;
};

// The user languages the program knows, with the locale names that stand for them. A language
// with a region not listed here takes the first row of its language (its "standard" form).
constexpr std::array<SLanguageRow, 45> kLanguages{{
    {1031, "de_DE", "German (Standard)", ELanguageGroup::German},
    {2055, "de_CH", "German (Switzerland)", ELanguageGroup::German},
    {3079, "de_AT", "German (Austria)", ELanguageGroup::German},
    {4103, "de_LU", "German (Luxembourg)", ELanguageGroup::German},
    {5127, "de_LI", "German (Liechtenstein)", ELanguageGroup::German},
    {1033, "en_US", "English (United States)", ELanguageGroup::English},
    {0, nullptr, "Language Neutral", ELanguageGroup::English},
    {2057, "en_GB", "English (United Kingdom)", ELanguageGroup::English},
    {3081, "en_AU", "English (Australia)", ELanguageGroup::English},
    {4105, "en_CA", "English (Canada)", ELanguageGroup::English},
    {5129, "en_NZ", "English (New Zealand)", ELanguageGroup::English},
    {6153, "en_IE", "English (Ireland)", ELanguageGroup::English},
    {7177, "en_ZA", "English (South Africa)", ELanguageGroup::English},
    {8201, "en_JM", "English (Jamaica)", ELanguageGroup::English},
    {9225, nullptr, "English (Caribbean)", ELanguageGroup::English},
    {10249, "en_BZ", "English (Belize)", ELanguageGroup::English},
    {11273, "en_TT", "English (Trinidad)", ELanguageGroup::English},
    {12297, "en_ZW", "Windows 98/Me, Windows 2000/XP: English (Zimbabwe)", ELanguageGroup::English},
    {13321, "en_PH", "Windows 98/Me, Windows 2000/XP: English (Philippines)", ELanguageGroup::English},
    {1036, "fr_FR", "French (Standard)", ELanguageGroup::French},
    {2060, "fr_BE", "French (Belgium)", ELanguageGroup::French},
    {3084, "fr_CA", "French (Canadian)", ELanguageGroup::French},
    {4108, "fr_CH", "French (Switzerland)", ELanguageGroup::French},
    {5132, "fr_LU", "French (Luxembourg)", ELanguageGroup::French},
    {6156, "fr_MC", "Windows 98/Me, Windows 2000/XP: French (Monaco)", ELanguageGroup::French},
    {3082, "es_ES", "Spanish (Spain, Modern Sort)", ELanguageGroup::Spanish},
    {1034, nullptr, "Spanish (Spain, Traditional Sort)", ELanguageGroup::Spanish},
    {2058, "es_MX", "Spanish (Mexican)", ELanguageGroup::Spanish},
    {4106, "es_GT", "Spanish (Guatemala)", ELanguageGroup::Spanish},
    {5130, "es_CR", "Spanish (Costa Rica)", ELanguageGroup::Spanish},
    {6154, "es_PA", "Spanish (Panama)", ELanguageGroup::Spanish},
    {7178, "es_DO", "Spanish (Dominican Republic)", ELanguageGroup::Spanish},
    {8202, "es_VE", "Spanish (Venezuela)", ELanguageGroup::Spanish},
    {9226, "es_CO", "Spanish (Colombia)", ELanguageGroup::Spanish},
    {10250, "es_PE", "Spanish (Peru)", ELanguageGroup::Spanish},
    {11274, "es_AR", "Spanish (Argentina)", ELanguageGroup::Spanish},
    {12298, "es_EC", "Spanish (Ecuador)", ELanguageGroup::Spanish},
    {13322, "es_CL", "Spanish (Chile)", ELanguageGroup::Spanish},
    {14346, "es_UY", "Spanish (Uruguay)", ELanguageGroup::Spanish},
    {15370, "es_PY", "Spanish (Paraguay)", ELanguageGroup::Spanish},
    {16394, "es_BO", "Spanish (Bolivia)", ELanguageGroup::Spanish},
    {17418, "es_SV", "Spanish (El Salvador)", ELanguageGroup::Spanish},
    {18442, "es_HN", "Spanish (Honduras)", ELanguageGroup::Spanish},
    {19466, "es_NI", "Spanish (Nicaragua)", ELanguageGroup::Spanish},
    {20490, "es_PR", "Spanish (Puerto Rico)", ELanguageGroup::Spanish},
}};

// Id of a language the program does not know: it gets the English default.
constexpr uint16_t kUnknownLangId = 0x1000;

// There is no default branch: a new group needs its own case here, or code and offset keep
// whatever the caller had in them.
void GroupCodeAndOffset(ELanguageGroup group, QString& code, int& offset)
{
    switch (group)
    {
    case ELanguageGroup::German:
        code = QStringLiteral("de");
        offset = 0;
        return;
    case ELanguageGroup::English:
        code = QStringLiteral("en");
        offset = 1000;
        return;
    case ELanguageGroup::French:
        code = QStringLiteral("fr");
        offset = 2000;
        return;
    case ELanguageGroup::Spanish:
        code = QStringLiteral("es");
        offset = 3000;
        return;
    }
}
} // namespace

// Returns false for an unlisted id, yet all three outputs are set either way. Id 2055 gives
// "German (Switzerland)", "de" and 0; id 0 is a listed row and gives true with "en" and 1000.
bool CEnvironment::LanguageName(uint16_t langid, QString& name, QString& code, int& offset)
{
    for (const SLanguageRow& row : kLanguages)
    {
        if (row.langid == langid)
        {
            name = QLatin1String(row.name);
            GroupCodeAndOffset(row.group, code, offset);
            return true;
        }
    }
    // Code and offset repeat the English case of GroupCodeAndOffset and have to change together
    // with it.
    name = QStringLiteral("english (default)");
    code = QStringLiteral("en");
    offset = 1000;
    return false;
}

// An exact language and region wins, then the first row of the language, then kUnknownLangId.
// "de-ch" gives 2055, "es_XX" gives 3082 and "it_IT" gives 0x1000.
uint16_t CEnvironment::LangIdFromLocaleName(const QString& localeName)
{
    // "de_CH.UTF-8@euro" and "de-CH" name the same language as "de_CH".
    QString name = localeName;
    // The suffixes go first; otherwise the region of "de_CH.UTF-8" would be read as "CH.UTF-8" and
    // match no row.
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    // These names carry no language and give 0, the id of the language-neutral row. "C.UTF-8" ends
    // here too, since its suffix is already gone.
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return 0;
    const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
    // Empty when the name has no region: "de" then looks for "de_", which equals no row, and falls
    // back to 1031.
    const QString region = name.section(QLatin1Char('_'), 1, 1).toUpper();
    const QString wanted = language + QLatin1Char('_') + region;
    // Only remembered, not returned at once, because an exact match may still follow further down.
    const SLanguageRow* first = nullptr;
    for (const SLanguageRow& row : kLanguages)
    {
        if (row.locale == nullptr)
            continue;
        const QLatin1String rowLocale(row.locale);
        if (rowLocale == wanted)
            return row.langid;
        // The underscore makes the whole language code match, so a mere "e" does not pick up
        // "en_US".
        if (first == nullptr && rowLocale.startsWith(language + QLatin1Char('_')))
            first = &row;
    }
    return first != nullptr ? first->langid : kUnknownLangId;
}

uint16_t CEnvironment::UserDefaultLangId()
{
    return LangIdFromLocaleName(QLocale::system().name());
}
