#pragma once

#include <QValidator>

namespace platform {

// Refuses typing and pasting that would grow a box's text past its limit. Texts the program sets
// pass (the desktop's boxes keep them whole), and a text already over the limit may still shrink.
class TextLimitValidator : public QValidator
{
    Q_OBJECT
public:
    explicit TextLimitValidator(QObject* parent);
    void SetLimit(int limit) { limit_ = limit; }
    int Limit() const { return limit_; }
    void SetProgramChange(bool on) { programChange_ = on; }
    void SetCurrentLength(qsizetype length) { currentLength_ = length; }
    State validate(QString& input, int& position) const override;

private:
    int limit_ = 0; // 0: no limit
    bool programChange_ = false;
    qsizetype currentLength_ = 0;
};

} // namespace platform
