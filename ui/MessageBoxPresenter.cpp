/*
 * Supplies the default presenter and the standard error box, so callers can report failures
 * without building options themselves.
 */
#include "ui/MessageBoxPresenter.h"

namespace
{
class AlertWindowPresenter : public MessageBoxPresenter
{
public:
    void show (const juce::MessageBoxOptions& options) override
    {
        juce::AlertWindow::showAsync (options, [] (int) {});
    }
};
} // namespace

juce::MessageBoxOptions MessageBoxPresenter::makeErrorBox (const juce::String& message)
{
    return juce::MessageBoxOptions().withTitle ("Error").withMessage (message).withButton ("OK");
}

MessageBoxPresenter& MessageBoxPresenter::getDefault()
{
    // Created on the first call and shared by later ones.
    static AlertWindowPresenter presenter;
    return presenter;
}
