#pragma once

class QCoreApplication;

namespace orvenil {

// Installs Qt's own Russian translation, so that the standard dialogs and buttons speak Russian ("Открыть",
// "Сохранить", "Отмена"). Looked for in Qt's translations folder, then in "translations" beside the program
// (where a Windows deployment puts it). Returns false when it is found in neither; the program then goes on
// with Qt's English texts.
bool install_qt_translation(QCoreApplication& application);

} // namespace orvenil
