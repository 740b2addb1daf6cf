// The native methods of com.korvane.pelmora.Mapi (and, at the end, of the
// object API's SessionNatives) as the JVM looks them up:
// the exported name after "Java_com_korvane_pelmora_Mapi_" and the method's
// JNI type signature. Shared by the Wine host and the export checks.
#pragma once

#include <string>
#include <vector>

namespace nativemethods {

struct NativeMethod {
    const char* name;       // with the overload suffix where Java overloads it
    const char* signature;  // (arguments)result, in JNI type letters
};

inline constexpr const char* kExportPrefix = "Java_com_korvane_pelmora_Mapi_";

inline constexpr NativeMethod kNativeMethods[] = {
    {"JNIinitialize", "()V"},
    {"JNIunInitialize", "()V"},
    {"JNIisInitialized", "()Z"},
    {"JNIisLoggedOn", "()Z"},
    {"JNIgetProfiles", "()[Ljava/lang/String;"},
    {"JNIgetProfile", "(I)Ljava/lang/String;"},
    {"JNIgetProfileCount", "()I"},
    {"JNIlogon", "(Ljava/lang/String;)V"},
    {"JNIgetError", "()Ljava/lang/String;"},
    {"JNIaddTo", "(Ljava/lang/String;)V"},
    {"JNIaddCc", "(Ljava/lang/String;)V"},
    {"JNIaddBcc", "(Ljava/lang/String;)V"},
    {"JNIclearRecipients", "()V"},
    {"JNIgetRecipientCount", "()I"},
    {"JNIsetSubject", "(Ljava/lang/String;)V"},
    {"JNIsetBody", "(Ljava/lang/String;)V"},
    {"JNIaddAttachment", "(Ljava/lang/String;)V"},
    {"JNIclearAttachments", "()V"},
    {"JNIsend", "()V"},
    {"JNIread", "()V"},
    {"JNIgetMessageCountAll", "()I"},
    {"JNIgetMessageCountUnread", "()I"},
    {"JNIgetSubject", "(I)Ljava/lang/String;"},
    {"JNIgetBody", "(I)Ljava/lang/String;"},
    {"JNIgetSenderName", "(I)Ljava/lang/String;"},
    {"JNIisUnread", "(I)Z"},
    {"JNIsetReadFlag", "(I)V"},
    {"JNIdeleteMessage", "(I)V"},
    {"JNIhasAttachment", "(I)Z"},
    {"JNIgetAttachmentCount", "(I)I"},
    {"JNIgetAttachment__ILjava_lang_String_2", "(ILjava/lang/String;)Ljava/lang/String;"},
    {"JNIgetAttachment__IILjava_lang_String_2", "(IILjava/lang/String;)Ljava/lang/String;"},
    {"JNIgetAttachmentFileName", "(I)Ljava/lang/String;"},
    {"JNIgetAttachmentInfoFileName", "(I)[Ljava/lang/String;"},
    {"JNIgetAttachmentInfoSize", "(I)[I"},
    {"JNIgetAllRecipients", "(I)[Ljava/lang/String;"},
    {"JNIgetRecipients", "(II)[Ljava/lang/String;"},
};

inline std::string exportName(const NativeMethod& method) { return std::string(kExportPrefix) + method.name; }

// The natives of com.korvane.pelmora.mail.SessionNatives, which the object
// API adds beside Mapi's 37.
inline constexpr const char* kMailExportPrefix = "Java_com_korvane_pelmora_mail_SessionNatives_";

inline constexpr NativeMethod kMailNativeMethods[] = {
    {"logonStamp", "()J"},
    {"viewStamp", "()J"},
    {"subjectOf", "(I)Ljava/lang/String;"},
    {"senderNameOf", "(I)Ljava/lang/String;"},
    {"bodyOf", "(I)Ljava/lang/String;"},
    {"entryIdOf", "(I)[B"},
    {"readFolder", "(Ljava/lang/String;)V"},
    {"deliveryTimeOf", "(I)J"},
    {"senderAddressOf", "(I)Ljava/lang/String;"},
    {"messageIdOf", "(I)Ljava/lang/String;"},
    {"sizeOf", "(I)J"},
    {"htmlOf", "(I)Ljava/lang/String;"},
    {"sendKeepingSentCopy", "()V"},
    {"recipientsOf", "(II)[Ljava/lang/String;"},
    {"attachmentNamesOf", "(I)[Ljava/lang/String;"},
};

inline std::string mailExportName(const NativeMethod& method) { return std::string(kMailExportPrefix) + method.name; }

// Every name the library exports: Mapi's natives and the object API's.
inline std::vector<std::string> allExportNames() {
    std::vector<std::string> names;
    for (const NativeMethod& method : kNativeMethods) names.push_back(exportName(method));
    for (const NativeMethod& method : kMailNativeMethods) names.push_back(mailExportName(method));
    return names;
}

}  // namespace nativemethods
