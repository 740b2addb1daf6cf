package com.korvane.pelmora.testing;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.korvane.pelmora.Mapi;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.extension.AfterEachCallback;
import org.junit.jupiter.api.extension.BeforeEachCallback;
import org.junit.jupiter.api.extension.ExtensionContext;
import org.junit.jupiter.api.extension.ParameterContext;
import org.junit.jupiter.api.extension.ParameterResolver;

/**
 * JUnit 5 extension: a new {@link Workstation} for each test, passed as a
 * parameter of type Workstation; afterwards the session is destroyed and the
 * emulation's accounting must be back to zero. See {@link Workstation}.
 */
public final class FreshWorkstation implements BeforeEachCallback, AfterEachCallback, ParameterResolver {
    private static final ExtensionContext.Namespace NAMESPACE = ExtensionContext.Namespace.create(FreshWorkstation.class);

    @Override
    public void beforeEach(ExtensionContext context) {
        try {
            Path root = Files.createTempDirectory("pelmora-ws-");
            context.getStore(NAMESPACE).put(Workstation.class, new Workstation(root));
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    @Override
    public void afterEach(ExtensionContext context) {
        Workstation workstation = context.getStore(NAMESPACE).remove(Workstation.class, Workstation.class);
        // A session the test left behind goes now; without one this only
        // prints "Already deleted!", which is nobody's business here.
        workstation.stdoutOf(Mapi::JNIunInitialize);
        long liveObjects = Workstation.liveObjects();
        long outstandingBuffers = Workstation.outstandingBuffers();
        if (context.getExecutionException().isPresent()) {
            System.out.println("workstation of the failed test kept at " + workstation.root());
        } else {
            workstation.removeRoot();
        }
        assertAll("emulation accounting after the session is destroyed",
                () -> assertEquals(0, liveObjects, "live MAPI objects"),
                () -> assertEquals(0, outstandingBuffers, "outstanding MAPI buffers"));
    }

    @Override
    public boolean supportsParameter(ParameterContext parameter, ExtensionContext context) {
        return parameter.getParameter().getType() == Workstation.class;
    }

    @Override
    public Object resolveParameter(ParameterContext parameter, ExtensionContext context) {
        return context.getStore(NAMESPACE).get(Workstation.class, Workstation.class);
    }
}
