#pragma once

#include <QWidget>

namespace orvenil {

// The panel of the tab "Анализ эхолота".
class SonarAnalyzerFrame : public QWidget {
    Q_OBJECT
public:
    explicit SonarAnalyzerFrame(QWidget* parent = nullptr);
};

} // namespace orvenil
