package com.korvane.pelmora.mail;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.MapiError;
import com.korvane.pelmora.MapiException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.OptionalInt;

/** An attachment of a {@link ReceivedMessage}, as its attachment table lists it. */
public final class Attachment {
    private final ReceivedMessage message;
    private final int position;
    private final String fileName;
    private final long size;

    Attachment(ReceivedMessage message, int position, String fileName, long size) {
        this.message = message;
        this.position = position;
        this.fileName = fileName;
        this.size = size;
    }

    /**
     * @return the attachment's file name as the message carries it; empty for an attachment
     *     without one, such as an embedded message
     */
    public String fileName() {
        return fileName;
    }

    /** @return the size in bytes that the store reports */
    public long size() {
        return size;
    }

    /**
     * Saves the attachment into a directory, under its file name. A file of that name is
     * replaced.
     *
     * @param directory an existing directory; no trailing separator is needed
     * @return the file written
     * @throws IllegalArgumentException when {@code directory} is not a directory
     * @throws IllegalStateException when the attachment has no file name, or the handle can no
     *     longer reach its message
     * @throws MapiException "Attachment problem. ..." when it cannot be read or written
     */
    public Path saveTo(Path directory) {
        if (directory == null) throw new NullPointerException("directory");
        if (!Files.isDirectory(directory)) throw new IllegalArgumentException("Not a directory: " + directory);
        if (fileName.isEmpty()) throw new IllegalStateException("This attachment has no file name to save under");
        Path absolute = directory.toAbsolutePath().normalize();
        // The native side joins the directory and the name as given.
        String directoryText = WindowsPaths.directoryOf(absolute);
        String written = message.withIndex(i -> Mapi.JNIgetAttachment(i, position, directoryText));
        if (written == null || written.isEmpty())
            throw new IllegalStateException("This attachment has no file name to save under");
        Path target = absolute.resolve(written).normalize();
        if (!absolute.equals(target.getParent()) || !Files.isRegularFile(target))
            throw new MapiException(MapiError.ATTACHMENT_PROBLEM.text() + " Unable to write " + target,
                    MapiError.ATTACHMENT_PROBLEM, OptionalInt.empty());
        return target;
    }

    @Override
    public String toString() {
        return fileName + " (" + size + " bytes)";
    }
}
