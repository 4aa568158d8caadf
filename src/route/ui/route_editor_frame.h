#pragma once

#include <QWidget>

namespace orvenil {

// The panel of the tab "Редактор маршрутов".
class RouteEditorFrame : public QWidget {
    Q_OBJECT
public:
    explicit RouteEditorFrame(QWidget* parent = nullptr);
};

} // namespace orvenil
