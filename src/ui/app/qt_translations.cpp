/*
 * Loads Qt's zh_CN base translation from Qt's translations folder, and installs it only if loading
 * succeeded.
 */
#include "ui/app/qt_translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace launcher::ui {

bool InstallQtTranslations(QTranslator& translator) {
    return translator.load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
           QCoreApplication::installTranslator(&translator);
}

}  // namespace launcher::ui
