#pragma once

#include <QtGlobal>

namespace inkora {

enum class SettingFollowUp : quint8;
enum class PreferenceUpdate : quint8;

/// What a changed setting asks of the application: the delegate's update methods and the classes of the shell that
/// keep a copy of a setting. The delegate's updates run only while a delegate exists.
namespace SettingFollowUps {

void run(SettingFollowUp followUp);
void apply(PreferenceUpdate update);

} // namespace SettingFollowUps

} // namespace inkora
