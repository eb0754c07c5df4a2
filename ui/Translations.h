// The program's own translation and Qt's, for the user's interface languages.
#pragma once

class QCoreApplication;

// Installs both translators, owned by `app`, where the user's languages have them.
void InstallTranslations(QCoreApplication& app);
