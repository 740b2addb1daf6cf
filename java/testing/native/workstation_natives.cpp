// The natives of com.korvane.pelmora.testing.KitNatives: the workstation's
// admin operations (the same ones mapiemu runs), which root this process
// uses, what the emulation still holds, and the process's own standard
// output while a native call runs.
#include <jni.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "emulation/admin/operations/fault_plan.h"
#include "emulation/admin/operations/mailboxes.h"
#include "emulation/admin/operations/messages.h"
#include "emulation/admin/operations/profiles.h"
#include "emulation/admin/operations/registry_values.h"
#include "emulation/core/known_calls.h"
#include "emulation/core/workstation.h"
#include "java/testing/native/jni_support.h"
#include "mapiemu/accounting.h"

using namespace pelmora::testkit;
namespace admin = mapiemu::admin;

namespace {

using Texts = std::vector<std::optional<std::string>>;

// Adds four entries with no count or separator, so a reader must cut the array in steps of four:
// two mailboxes give eight entries. A field added here shifts everything after it.
void appendMailbox(Texts& texts, const admin::MailboxSummary& mailbox) {
    texts.insert(texts.end(), {mailbox.server, mailbox.alias, mailbox.displayName, mailbox.smtpAddress});
}

// The count goes first because the list's length varies: two addresses add five entries, "2" and
// then a name and an address for each.
void appendAddresses(Texts& texts, const std::vector<admin::ListedAddress>& addresses) {
    texts.push_back(std::to_string(addresses.size()));
    for (const admin::ListedAddress& address : addresses) texts.insert(texts.end(), {address.displayName, address.smtpAddress});
}

// The fields in the order KitNatives.messages reads them.
void appendMessage(Texts& texts, const admin::ListedMessage& message) {
    // A message without sender, recipients or attachments takes ten entries; each address adds two
    // and each attachment name one. Reading depends on position, so an absent field still needs
    // its null or "0".
    texts.push_back(message.file.string());
    texts.push_back(message.flags);
    // The sender is written as a list of none or one, so it is read the same way as the
    // recipients.
    appendAddresses(texts, message.sender ? std::vector<admin::ListedAddress>{*message.sender}
                                          : std::vector<admin::ListedAddress>{});
    texts.push_back(message.subject);
    appendAddresses(texts, message.to);
    appendAddresses(texts, message.cc);
    appendAddresses(texts, message.bcc);
    texts.push_back(message.sentSeconds ? std::optional<std::string>(std::to_string(*message.sentSeconds))
                                        : std::nullopt);
    texts.push_back(message.messageId);
    texts.push_back(std::to_string(message.attachmentNames.size()));
    for (const std::string& name : message.attachmentNames) texts.push_back(name);
}

// Where fd 1 pointed before a capture, and the file taking its place.
int savedStdout = -1;
// Also the mark of a running capture: not null from beginStdoutCapture until endStdoutCapture has
// closed the file.
FILE* captureFile = nullptr;

}  // namespace

// The JVM can find a native by this exported name, so useRoot must appear as
// Java_com_korvane_pelmora_testing_KitNatives_useRoot, without C++ mangling. The name has to
// change together with the Java method, class or package.
#define KIT_NATIVE(type, name) extern "C" JNIEXPORT type JNICALL Java_com_korvane_pelmora_testing_KitNatives_##name

KIT_NATIVE(jstring, libraryVersion)(JNIEnv* env, jclass) { return env->NewStringUTF(PELMORA_VERSION); }

KIT_NATIVE(void, useRoot)(JNIEnv* env, jclass, jstring root) {
    // A C++ exception must not unwind into the JVM, so work that can throw runs inside guarded,
    // which leaves a Java exception pending instead.
    guarded(env, [&] { mapiemu::useWorkstationRoot(utf8(env, root)); });
}

KIT_NATIVE(void, makeWorkstation)(JNIEnv* env, jclass, jstring root) {
    guarded(env, [&] {
        std::string path = utf8(env, root);
        mapiemu::ensureWorkstation(path);
        std::error_code error;
        // The error_code overload answers false for a missing path instead of throwing, so the
        // failure gets the message below.
        if (!std::filesystem::is_directory(std::filesystem::path(path) / "registry", error))
            admin::failOperation("cannot make a workstation in " + path);
    });
}

KIT_NATIVE(jobjectArray, addMailbox)
(JNIEnv* env, jclass, jstring server, jstring alias, jstring displayName, jstring smtpAddress) {
    // Stays null when guarded ends a failed operation; Java then sees the pending exception, not
    // the return value. The other natives that return a reference through guarded work the same
    // way.
    jobjectArray result = nullptr;
    guarded(env, [&] {
        Texts texts;
        // Only the SMTP address may be null, and it reaches addMailbox as nullopt; a null in the
        // other three raises NullPointerException before the mailbox is added.
        appendMailbox(texts, admin::addMailbox(utf8(env, server), utf8(env, alias), utf8(env, displayName),
                                               optionalUtf8(env, smtpAddress)));
        result = javaStrings(env, texts);
    });
    return result;
}

KIT_NATIVE(jobjectArray, mailboxes)(JNIEnv* env, jclass, jstring server) {
    jobjectArray result = nullptr;
    guarded(env, [&] {
        Texts texts;
        for (const admin::MailboxSummary& mailbox : admin::listMailboxes(utf8(env, server))) appendMailbox(texts, mailbox);
        result = javaStrings(env, texts);
    });
    return result;
}

KIT_NATIVE(void, addExchangeProfile)(JNIEnv* env, jclass, jstring name, jstring server, jstring mailbox) {
    guarded(env, [&] { admin::addExchangeProfile(utf8(env, name), utf8(env, server), utf8(env, mailbox)); });
}

KIT_NATIVE(void, addPersonalFoldersProfile)(JNIEnv* env, jclass, jstring name, jstring path) {
    guarded(env, [&] { admin::addPersonalFoldersProfile(utf8(env, name), utf8(env, path)); });
}

// Per profile: name, "default" or "", the number of services, the services.
KIT_NATIVE(jobjectArray, profiles)(JNIEnv* env, jclass) {
    jobjectArray result = nullptr;
    guarded(env, [&] {
        Texts texts;
        for (const admin::ProfileSummary& profile : admin::listProfiles()) {
            // A default profile P with services A and B gives "P", "default", "2", "A", "B".
            texts.insert(texts.end(), {profile.name, std::string(profile.isDefault ? "default" : ""),
                                       std::to_string(profile.services.size())});
            for (const std::string& service : profile.services) texts.push_back(service);
        }
        result = javaStrings(env, texts);
    });
    return result;
}

KIT_NATIVE(jstring, removeProfile)(JNIEnv* env, jclass, jstring name) {
    jstring result = nullptr;
    guarded(env, [&] { result = javaString(env, admin::removeProfile(utf8(env, name))); });
    return result;
}

KIT_NATIVE(jstring, setDefaultProfile)(JNIEnv* env, jclass, jstring name) {
    jstring result = nullptr;
    guarded(env, [&] { result = javaString(env, admin::setDefaultProfile(utf8(env, name))); });
    return result;
}

KIT_NATIVE(jstring, deliver)
(JNIEnv* env, jclass, jstring server, jstring alias, jbyteArray contents, jboolean read) {
    jstring result = nullptr;
    guarded(env, [&] {
        // The arguments are converted before deliverMessage runs, so a null one delivers nothing.
        // C++ does not fix the order of the conversions, so with several nulls either message may
        // be reported.
        std::filesystem::path file =
            admin::deliverMessage(utf8(env, server), utf8(env, alias), bytesOf(env, contents), read == JNI_TRUE);
        result = javaString(env, file.string());
    });
    return result;
}

KIT_NATIVE(jobjectArray, messages)(JNIEnv* env, jclass, jstring server, jstring alias, jstring folder) {
    jobjectArray result = nullptr;
    guarded(env, [&] {
        Texts texts;
        for (const admin::ListedMessage& message :
             admin::listMessages(utf8(env, server), utf8(env, alias), optionalUtf8(env, folder)))
            appendMessage(texts, message);
        result = javaStrings(env, texts);
    });
    return result;
}

KIT_NATIVE(void, setRegistryValue)(JNIEnv* env, jclass, jstring key, jstring name, jint type, jbyteArray data) {
    guarded(env, [&] {
        admin::RegistryData value;
        // Java has no unsigned int, so the type crosses as a signed one and the cast keeps its
        // bits: -1 becomes 0xFFFFFFFF.
        value.type = static_cast<DWORD>(type);
        std::string bytes = bytesOf(env, data);
        value.bytes.assign(bytes.begin(), bytes.end());
        admin::setRegistryValue(utf8(env, key), utf8(env, name), value);
    });
}

// The data; the type goes into type[0].
KIT_NATIVE(jbyteArray, registryValue)(JNIEnv* env, jclass, jstring key, jstring name, jintArray type) {
    jbyteArray result = nullptr;
    guarded(env, [&] {
        admin::RegistryData value = admin::registryValue(utf8(env, key), utf8(env, name));
        jint typeCode = static_cast<jint>(value.type);
        env->SetIntArrayRegion(type, 0, 1, &typeCode);
        // An empty type array makes the call above raise ArrayIndexOutOfBoundsException; returning
        // here leaves it pending and the result null, without further JNI calls on top of it.
        if (env->ExceptionCheck()) return;
        result = javaBytes(env, std::string(value.bytes.begin(), value.bytes.end()));
    });
    return result;
}

KIT_NATIVE(void, deleteRegistryKey)(JNIEnv* env, jclass, jstring key) {
    guarded(env, [&] { admin::deleteRegistryKey(utf8(env, key)); });
}

KIT_NATIVE(void, deleteRegistryValue)(JNIEnv* env, jclass, jstring key, jstring name) {
    guarded(env, [&] { admin::deleteRegistryValue(utf8(env, key), utf8(env, name)); });
}

KIT_NATIVE(void, setRegistryWriteDenied)(JNIEnv* env, jclass, jstring key, jboolean denied) {
    guarded(env, [&] { admin::setRegistryWriteDenied(utf8(env, key), denied == JNI_TRUE); });
}

KIT_NATIVE(void, addFault)(JNIEnv* env, jclass, jstring call, jint result, jlong occurrence) {
    guarded(env, [&] {
        // A failing HRESULT has its top bit set and so arrives as a negative int: 0x80004005 comes
        // in as -2147467259.
        admin::addPlannedFault(utf8(env, call), static_cast<HRESULT>(result), static_cast<long>(occurrence));
    });
}

KIT_NATIVE(void, clearFaults)(JNIEnv* env, jclass) {
    guarded(env, [&] { admin::clearPlannedFaults(); });
}

KIT_NATIVE(jobjectArray, knownFaultCalls)(JNIEnv* env, jclass) {
    jobjectArray result = nullptr;
    guarded(env, [&] {
        const std::vector<std::string>& calls = mapiemu::knownFaultCalls();
        result = javaStrings(env, Texts(calls.begin(), calls.end()));
    });
    return result;
}

KIT_NATIVE(jstring, hostPath)(JNIEnv* env, jclass, jstring windowsPath) {
    jstring result = nullptr;
    guarded(env, [&] {
        std::string ansi = admin::ansiOfUtf8Text(utf8(env, windowsPath), "the path");
        result = javaString(env, mapiemu::hostPathOf(ansi).string());
    });
    return result;
}

KIT_NATIVE(jlong, liveObjects)(JNIEnv*, jclass) { return MapiEmuLiveObjects(); }

KIT_NATIVE(jlong, outstandingBuffers)(JNIEnv*, jclass) { return MapiEmuOutstandingBuffers(); }

KIT_NATIVE(jlong, callCount)(JNIEnv* env, jclass, jstring call) {
    jlong count = 0;
    // The temporary string lives until the call has returned, so the pointer from c_str stays
    // valid that long.
    guarded(env, [&] { count = MapiEmuCallCount(utf8(env, call).c_str()); });
    return count;
}

KIT_NATIVE(void, beginStdoutCapture)(JNIEnv* env, jclass) {
    guarded(env, [&] {
        if (captureFile) admin::failOperation("standard output is already being captured");
        // Text already buffered in stdio belongs to the real output; unflushed, it would land in
        // the capture file.
        std::fflush(stdout);
        captureFile = std::tmpfile();
        if (!captureFile) admin::failOperation("no temporary file for the captured output");
        // The copy of fd 1 is the way back to the real output, so it is taken before dup2 replaces
        // the descriptor.
        savedStdout = ::dup(STDOUT_FILENO);
        ::dup2(::fileno(captureFile), STDOUT_FILENO);
    });
}

// Ends the capture and gives back what was written, passing the bytes on to
// the real standard output when asked to.
KIT_NATIVE(jbyteArray, endStdoutCapture)(JNIEnv* env, jclass, jboolean passOn) {
    jbyteArray result = nullptr;
    guarded(env, [&] {
        if (!captureFile) admin::failOperation("standard output is not being captured");
        // Flushed while fd 1 still points at the file, or the last buffered text would go to the
        // real output and be missing from the capture.
        std::fflush(stdout);
        ::dup2(savedStdout, STDOUT_FILENO);
        ::close(savedStdout);
        savedStdout = -1;

        std::string captured;
        // The writes through fd 1 moved the file offset it shares with captureFile, so reading
        // must start again from the beginning.
        std::rewind(captureFile);
        char buffer[4096];
        size_t length;
        while ((length = std::fread(buffer, 1, sizeof buffer, captureFile)) > 0) captured.append(buffer, length);
        // Closing also removes the temporary file. With the state cleared here, a new capture can
        // begin even if passing on the bytes fails.
        std::fclose(captureFile);
        captureFile = nullptr;

        // write may take fewer bytes than offered: with 5000 captured and 4096 accepted, the next
        // turn offers the remaining 904 from offset 4096.
        for (size_t written = 0; passOn == JNI_TRUE && written < captured.size();) {
            ssize_t n = ::write(STDOUT_FILENO, captured.data() + written, captured.size() - written);
            // Passing on stops at an error, yet Java still gets the whole capture.
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        result = javaBytes(env, captured);
    });
    return result;
}
