#pragma once

#include <QWidget>

namespace tolm {

// The find results window.
class TForm5 : public QWidget {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);
};

} // namespace tolm
