// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

// A box the access code is typed into: it shows one echo character for each character typed, and
// tells screen readers, input methods and every other listener no more than it shows. The line
// edit's own accessibility events carry each typed character; every box of this class has them
// masked before they leave the program, and its accessible interface reads as the echo.
class CodeBox : public QLineEdit {
    Q_OBJECT

public:
    explicit CodeBox(QWidget* parent);

    // What the box shows for `count` characters.
    QString masked(qsizetype count) const;

    using QLineEdit::inputMethodQuery;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
};
