// The workstation's MAPI profiles, written as MAPI keeps them without asking
// mapisvc.inf, so a fresh workstation gets a profile before any setup ran.
// Texts are UTF-8; the profiles keep them in the ANSI code page.
#pragma once

#include <string>
#include <vector>

namespace mapiemu::admin {

struct ProfileSummary {
    std::string name;
    bool isDefault = false;
    // One line per message service: name, display name, settings.
    std::vector<std::string> services;
};

// A profile with the Microsoft Exchange Server service (MSEMS) for the
// mailbox on server. The first profile becomes the default.
void addExchangeProfile(const std::string& name, const std::string& server, const std::string& mailbox);

// A profile with a Personal Folders service (MSPST MS) keeping its folders
// at path (C:\... or a host path).
void addPersonalFoldersProfile(const std::string& name, const std::string& path);

// In registry enumeration order.
std::vector<ProfileSummary> listProfiles();

// Returns the name as stored (the given one may differ in case).
std::string removeProfile(const std::string& name);

std::string setDefaultProfile(const std::string& name);

}  // namespace mapiemu::admin
