#pragma once

#include <QLayout>
#include <QList>

namespace orvenil {

// Two layouts one above the other, laid out as a packer lays out what was packed first: the top one gets its
// preferred height and all the height beyond; the bottom one gets what is left, between its minimum and
// its preferred height. When the window is too low for both, the bottom one gives up its space first and
// the top one shrinks only after that.
class TopFirstLayout : public QLayout {
public:
    explicit TopFirstLayout(QWidget* parent);
    ~TopFirstLayout() override;

    // The first layout added is the top one, the second the bottom one.
    void add_layout(QLayout* layout);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> items_;
};

} // namespace orvenil
