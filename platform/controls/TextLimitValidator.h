#pragma once

#include <QValidator>
#include <functional>

namespace platform {

// Refuses typing and pasting that would grow a box's text past its limit, in UTF-8 bytes as the
// program reads the text: the whole insertion, never a part of it. Texts the program sets pass (the
// desktop's boxes keep them whole), and a text already over the limit may still shrink.
class TextLimitValidator : public QValidator
{
    Q_OBJECT
public:
    explicit TextLimitValidator(QObject* parent);
    void SetLimit(int limit) { limit_ = limit; }
    void SetProgramChange(bool on) { programChange_ = on; }
    void SetCurrentText(QStringView text);
    // Called for every refusal.
    void SetOnRefused(std::function<void()> onRefused) { onRefused_ = std::move(onRefused); }
    State validate(QString& input, int& position) const override;

private:
    int limit_ = 0; // 0: no limit
    bool programChange_ = false;
    qsizetype currentLength_ = 0; // bytes
    std::function<void()> onRefused_;
};

} // namespace platform
