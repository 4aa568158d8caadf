#include "sonar/ui/sonar_analyzer_frame.h"

namespace orvenil {

SonarAnalyzerFrame::SonarAnalyzerFrame(QWidget* parent) : QWidget(parent) {}

} // namespace orvenil
