package com.korvane.pelmora.testing;

/** The emulated workstation could not do what was asked (a file it cannot write, a registry key denying writes). */
public class WorkstationException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public WorkstationException(String message) {
        super(message);
    }
}
