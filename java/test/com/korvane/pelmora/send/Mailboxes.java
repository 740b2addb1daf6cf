package com.korvane.pelmora.send;

import com.korvane.pelmora.testing.Workstation;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/** The mail of these tests: four mailboxes on one server and a profile for alice. */
final class Mailboxes {
    static final String SERVER = "EXSRV";
    static final String PROFILE = "Alice Mail";

    private Mailboxes() {}

    static void fourMailboxesAndAlicesProfile(Workstation workstation) {
        workstation.addMailbox(SERVER, "alice", "Alice Archer", "alice@korvane.example");
        workstation.addMailbox(SERVER, "bob", "Bob Baker", "bob@korvane.example");
        workstation.addMailbox(SERVER, "carol", "Carol Cooper", "carol@korvane.example");
        workstation.addMailbox(SERVER, "dave", "Dave Dunn", "dave@korvane.example");
        workstation.addExchangeProfile(PROFILE, SERVER, "alice");
    }

    /** The Maildir of a mailbox folder: "" for the Inbox, ".Outbox" and so on. */
    static Path folder(Workstation workstation, String alias, String maildirName) {
        return workstation.root().resolve("exchange").resolve(SERVER).resolve(alias).resolve(maildirName.isEmpty() ? "." : maildirName);
    }

    /** The messages of a folder, in the order of their file names. */
    static List<Path> messages(Workstation workstation, String alias, String maildirName) {
        List<Path> files = new ArrayList<>();
        for (String part : new String[] {"new", "cur"}) {
            Path directory = folder(workstation, alias, maildirName).resolve(part);
            if (!Files.isDirectory(directory)) continue;
            try (Stream<Path> listing = Files.list(directory)) {
                files.addAll(listing.filter(Files::isRegularFile).collect(Collectors.toList()));
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
        }
        files.sort(null);
        return files;
    }

    static List<Path> inbox(Workstation workstation, String alias) {
        return messages(workstation, alias, "");
    }
}
