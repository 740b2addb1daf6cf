/* The send anchor of the benchmark: GMime alone composing one message with
   the given files attached and writing a copy into each Maildir given, the
   way a delivery does (tmp/, then a rename into new/), streaming the files.
   usage: gmime_copies MAILDIR... -- FILE... */
#include <gmime/gmime.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* The returned part carries one reference, which the caller must drop after adding the part to a
   multipart. A file that cannot be opened ends the whole process, so no null comes back for it. */
static GMimeObject* attachmentOf(const char* path) {
    GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    /* The filename is what follows the last slash: in/a.bin gives a.bin, and a path with no slash
       is used whole. */
    const char* name = strrchr(path, '/');
    g_mime_part_set_filename(part, name ? name + 1 : path);
    GMimeStream* file = g_mime_stream_fs_open(path, O_RDONLY, 0, NULL);
    if (!file) {
        fprintf(stderr, "cannot open %s\n", path);
        _exit(1);
    }
    /* The wrapper takes its own reference to the stream and the part one to the wrapper, so both
       can be dropped below. The file's bytes are read, and base64 applied, only when the message
       is written. */
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(file, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, content);
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    g_object_unref(content);
    g_object_unref(file);
    return GMIME_OBJECT(part);
}

int main(int argc, char** argv) {
    g_mime_init();
    /* With the arguments a b -- f the separator is 3: 1 and 2 are Maildirs, 4 is a file. Without a
       -- it ends at argc, so the arguments are taken as Maildirs and nothing is attached. */
    int separator = 1;
    while (separator < argc && strcmp(argv[separator], "--") != 0) ++separator;
    GMimeMessage* message = g_mime_message_new(TRUE);
    g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_FROM, "Alice Archer", "alice@example.com");
    g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_TO, "Bob Builder", "bob@example.com");
    g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_TO, "Carol Clark", "carol@example.com");
    g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_TO, "Dave Dunn", "dave@example.com");
    g_mime_message_set_subject(message, "Ten files", NULL);
    GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
    GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_text(text, "See the attachments.");
    g_mime_multipart_add(mixed, GMIME_OBJECT(text));
    for (int i = separator + 1; i < argc; ++i) {
        GMimeObject* part = attachmentOf(argv[i]);
        g_mime_multipart_add(mixed, part);
        g_object_unref(part);
    }
    g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed));
    for (int i = 1; i < separator; ++i) {
        char temporary[4096], target[4096];
        snprintf(temporary, sizeof temporary, "%s/tmp/anchor.%d", argv[i], (int)getpid());
        snprintf(target, sizeof target, "%s/new/anchor.%d", argv[i], (int)getpid());
        GMimeStream* out = g_mime_stream_fs_open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644, NULL);
        if (!out) {
            fprintf(stderr, "cannot write %s\n", temporary);
            return 1;
        }
        /* One message object serves the Maildirs in turn; each turn reads and encodes the attached
           files again. */
        g_mime_object_write_to_stream(GMIME_OBJECT(message), NULL, out);
        g_mime_stream_flush(out);
        /* Closes the file before the rename makes it visible in new/. */
        g_object_unref(out);
        rename(temporary, target);
    }
    return 0;
}
