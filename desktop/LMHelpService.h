#pragma once

#include <QString>
#include <QUrl>

// The help document and the maker's web pages. The document ships as a resource; it is
// opened from a copy in the user's caches folder, which later runs reuse while it equals
// the program's own document and replace once it does not (a copy left by an older
// version). Pages and files open through LMWorkspace.
class LMHelpService
{
public:
    static constexpr char kLMHelpResource[] = ":/TessivoLumoraHelp.pdf";
    static constexpr char kLMHelpFolderName[] = "TessivoLumoraHelp";
    static constexpr char kLMHelpFileName[] = "TessivoLumoraHelp.pdf";
    // The settings keys of the pages' web addresses.
    static constexpr char kLMSupportPageKey[] = "LMSupportPageURL";
    static constexpr char kLMProductPageKey[] = "LMProductPageURL";
    static constexpr char kLMDefaultSupportPage[] = "https://www.tessivo.com/lumora/support";
    static constexpr char kLMDefaultProductPage[] = "https://www.tessivo.com/lumora";

    // <caches>/TessivoLumoraHelp/TessivoLumoraHelp.pdf, the caches folder being the first
    // entry of QStandardPaths::GenericCacheLocation.
    static QString helpCopyPath();
    // Makes the copy of document (a resource or file path) current: creates the folder,
    // writes the copy when there is none or it differs, atomically, and leaves an equal
    // one alone. Answers the copy's path, or empty when there is no copy (the document
    // and any older copy missing).
    static QString prepareHelpCopy(const QString &document = QString::fromLatin1(kLMHelpResource));
    // Opens the current copy with the desktop's viewer; false when there is none to open.
    static bool openHelp(const QString &document = QString::fromLatin1(kLMHelpResource));

    // The pages' addresses: the setting when it holds a valid web address, else the default.
    static QUrl supportPage();
    static QUrl productPage();
    static bool openSupportPage();
    static bool openProductPage();

private:
    static QUrl pageSetting(const char *key, const char *fallback);
    static bool sameContent(const QString &first, const QString &second);
    // Writes document to copy through a file beside it, renamed into place when complete.
    static bool writeCopy(const QString &document, const QString &copy);
};
