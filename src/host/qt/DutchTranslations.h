#pragma once

class QCoreApplication;

namespace host {

// Makes Qt's own dialogs and buttons speak Dutch, whatever language the desktop speaks: the program's
// own texts are Dutch, and a file dialog in another language beside them would confuse. The catalogue
// is Qt's (Debian package qt6-translations-l10n). False when it is not installed; Qt then speaks
// English.
bool installDutchTranslations(QCoreApplication& app);

} // namespace host
