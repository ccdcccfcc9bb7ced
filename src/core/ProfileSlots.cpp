/*
 * Joins the install folder, "WebSlots" and a slot number into slot folder paths; slot 3 gives
 * ".../WebSlots/3".
 */
#include "core/ProfileSlots.h"

#include "core/Paths.h"

std::string ProfileSlotsFolder() {
    return InstallFolder() + "/WebSlots";
}

std::string ProfileSlotFolder(const std::string& slotsFolder, int slot) {
    return slotsFolder + "/" + std::to_string(slot);
}

std::string ProfileSlotFolder(int slot) {
    return ProfileSlotFolder(ProfileSlotsFolder(), slot);
}
