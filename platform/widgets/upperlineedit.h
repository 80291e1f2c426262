#pragma once

#include <QLineEdit>

#include <functional>

// A one-line box that shows every letter in upper case, whatever the way in (typing, pasting,
// setText). Upper case is Unicode's, not a locale's: "i" becomes "I".
// An optional mapping applies to typed characters only, before upper-casing; pasted or set text
// is not mapped.
class UpperLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using CharacterMapping = std::function<QString(QChar)>;

    explicit UpperLineEdit(QWidget *parent = nullptr);

    void setTypedCharacterMapping(CharacterMapping mapping) { m_mapping = std::move(mapping); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void toUpperCase();

    CharacterMapping m_mapping;
    bool m_fixing = false;
};
