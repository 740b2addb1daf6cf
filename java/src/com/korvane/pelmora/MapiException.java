package com.korvane.pelmora;

/** Every failure of the native library reaches Java as this exception. */
public class MapiException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public MapiException(String message) {
        super(message);
    }
}
