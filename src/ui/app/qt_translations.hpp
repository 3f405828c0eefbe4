#pragma once
// Qt's own Chinese texts, so its standard buttons and messages read "是", "否", "确定" like the
// launcher's own texts.

class QTranslator;

namespace launcher::ui {

// Loads Qt's Chinese translation into `translator` and installs it for the application.
// Returns false when it is not installed on this system (Qt's texts then stay English).
bool InstallQtTranslations(QTranslator& translator);

}  // namespace launcher::ui
