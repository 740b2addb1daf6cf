package com.korvane.pelmora.testing;

import com.korvane.pelmora.Mapi;
import com.korvane.pelmora.mail.MapiSession;
import java.lang.reflect.AnnotatedElement;
import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.util.List;
import java.util.Optional;
import org.junit.jupiter.api.extension.AfterAllCallback;
import org.junit.jupiter.api.extension.AfterEachCallback;
import org.junit.jupiter.api.extension.BeforeAllCallback;
import org.junit.jupiter.api.extension.BeforeEachCallback;
import org.junit.jupiter.api.extension.ExtensionConfigurationException;
import org.junit.jupiter.api.extension.ExtensionContext;
import org.junit.jupiter.api.extension.ParameterContext;
import org.junit.jupiter.api.extension.ParameterResolver;
import org.junit.jupiter.api.parallel.ResourceLock;
import org.junit.platform.commons.support.AnnotationSupport;
import org.junit.platform.commons.support.HierarchyTraversalMode;
import org.junit.platform.commons.support.ReflectionSupport;

/**
 * JUnit 5 extension: a fresh {@link Workstation} for each test (or for each
 * class), made the process's workstation and passed to parameters and fields
 * of type Workstation. Nothing needs setting up outside the test: no
 * environment variable, no system property.
 *
 * <p>After each test the MAPI session the test left behind is destroyed
 * (a {@code MapiSession} left open is closed), and
 * the test fails unless the emulation's live-object and buffer counts are
 * back to zero: every leaked MAPI object or buffer is a failure. Then the root
 * is removed, or, when the test failed, kept and its path printed.
 *
 * <p>Use it through {@link WithWorkstation}, which also takes the
 * workstation's resource lock, or register it yourself:
 *
 * <pre>
 * &#64;ExtendWith(FreshWorkstation.class)                   // a workstation per test
 * &#64;ResourceLock(Workstation.LOCK)                      // needed when JUnit runs tests in parallel
 * class SendTest { ... }
 *
 * &#64;RegisterExtension
 * static final FreshWorkstation workstation = FreshWorkstation.perClass();
 * </pre>
 *
 * With JUnit's parallel mode on, a test without the lock fails at once rather
 * than share the process's one MAPI session with another.
 */
public final class FreshWorkstation
        implements BeforeAllCallback, AfterAllCallback, BeforeEachCallback, AfterEachCallback, ParameterResolver {
    private static final ExtensionContext.Namespace NAMESPACE = ExtensionContext.Namespace.create(FreshWorkstation.class);
    private static final String FAILED = "failed";

    private final Boolean perClass;

    /** A workstation per test, or as the class's {@link WithWorkstation} says. */
    public FreshWorkstation() {
        this(null);
    }

    private FreshWorkstation(Boolean perClass) {
        this.perClass = perClass;
    }

    public static FreshWorkstation perTest() {
        return new FreshWorkstation(false);
    }

    /** One workstation for all tests of the class; each test still ends with its session destroyed and checked. */
    public static FreshWorkstation perClass() {
        return new FreshWorkstation(true);
    }

    @Override
    public void beforeAll(ExtensionContext context) {
        checkSerialised(context);
        if (!isPerClass(context) || workstationOf(context).isPresent()) return;
        start(context);
        injectFields(context, context.getRequiredTestClass(), null);
    }

    @Override
    public void beforeEach(ExtensionContext context) {
        checkSerialised(context);
        if (!isPerClass(context)) start(context);
        for (Object instance : context.getRequiredTestInstances().getAllInstances())
            injectFields(context, instance.getClass(), instance);
    }

    @Override
    public void afterEach(ExtensionContext context) {
        // None when making it failed: that failure is the test's.
        Optional<Workstation> made = workstationOf(context);
        if (!made.isPresent()) return;
        Workstation workstation = made.get();
        destroyLeftoverSession();
        long liveObjects = Workstation.liveObjects();
        long outstandingBuffers = Workstation.outstandingBuffers();
        boolean leaked = liveObjects != 0 || outstandingBuffers != 0;
        boolean failed = leaked || context.getExecutionException().isPresent();
        if (isPerClass(context)) {
            if (failed) context.getParent().ifPresent(parent -> parent.getStore(NAMESPACE).put(FAILED, true));
        } else {
            finish(workstation, failed);
        }
        if (leaked) {
            throw new AssertionError("the test left " + liveObjects + " live MAPI object(s) and " + outstandingBuffers
                    + " outstanding MAPI buffer(s) behind once its session was destroyed");
        }
    }

    @Override
    public void afterAll(ExtensionContext context) {
        if (!isPerClass(context)) return;
        Workstation workstation = context.getStore(NAMESPACE).remove(Workstation.class, Workstation.class);
        if (workstation == null) return;
        boolean failed = context.getStore(NAMESPACE).getOrDefault(FAILED, Boolean.class, false)
                || context.getExecutionException().isPresent();
        finish(workstation, failed);
    }

    @Override
    public boolean supportsParameter(ParameterContext parameter, ExtensionContext context) {
        return parameter.getParameter().getType() == Workstation.class;
    }

    @Override
    public Object resolveParameter(ParameterContext parameter, ExtensionContext context) {
        return workstationOf(context).orElseThrow(() -> new ExtensionConfigurationException(
                "no workstation yet: a per-class workstation is made before all tests, not for a constructor"));
    }

    // Without a session JNIunInitialize only prints "Already deleted!", which
    // is nobody's business here; anything else printed goes on to the log.
    private static void destroyLeftoverSession() {
        MapiSession.current().ifPresent(MapiSession::close);
        String printed = Workstation.captured(() -> {
            Mapi.JNIunInitialize();
            return null;
        }, false).stdout;
        if (!printed.isEmpty() && !printed.equals("Already deleted!\n")) System.out.print(printed);
    }

    private boolean isPerClass(ExtensionContext context) {
        if (perClass != null) return perClass;
        Optional<Class<?>> testClass = context.getTestClass();
        return testClass.flatMap(type -> AnnotationSupport.findAnnotation(type, WithWorkstation.class))
                .map(WithWorkstation::perClass)
                .orElse(false);
    }

    private static Optional<Workstation> workstationOf(ExtensionContext context) {
        return Optional.ofNullable(context.getStore(NAMESPACE).get(Workstation.class, Workstation.class));
    }

    private static void start(ExtensionContext context) {
        context.getStore(NAMESPACE).put(Workstation.class, Workstation.create());
    }

    private static void finish(Workstation workstation, boolean failed) {
        workstation.release();
        if (failed) {
            System.out.println("workstation of the failed test kept at " + workstation.root());
        } else {
            workstation.removeRoot();
        }
    }

    private static void injectFields(ExtensionContext context, Class<?> type, Object instance) {
        Optional<Workstation> workstation = workstationOf(context);
        if (!workstation.isPresent()) return;
        List<Field> fields = ReflectionSupport.findFields(type,
                field -> field.getType() == Workstation.class && !Modifier.isFinal(field.getModifiers())
                        && (instance != null || Modifier.isStatic(field.getModifiers())),
                HierarchyTraversalMode.TOP_DOWN);
        for (Field field : fields) {
            try {
                field.setAccessible(true);
                field.set(Modifier.isStatic(field.getModifiers()) ? null : instance, workstation.get());
            } catch (IllegalAccessException e) {
                throw new ExtensionConfigurationException("cannot set the field " + field, e);
            }
        }
    }

    // The MAPI session is the process's: two tests using it at once would see
    // each other's logons and mail.
    private static void checkSerialised(ExtensionContext context) {
        boolean parallel = context.getConfigurationParameter("junit.jupiter.execution.parallel.enabled")
                .map(Boolean::parseBoolean)
                .orElse(false);
        if (!parallel) return;
        for (Optional<ExtensionContext> level = Optional.of(context); level.isPresent(); level = level.get().getParent()) {
            Optional<AnnotatedElement> element = level.get().getElement();
            if (element.isPresent() && holdsLock(element.get())) return;
        }
        throw new ExtensionConfigurationException("JUnit runs tests in parallel, and the MAPI session is the process's: "
                + "mark the tests that use the workstation @WithWorkstation, or @ResourceLock(Workstation.LOCK)");
    }

    private static boolean holdsLock(AnnotatedElement element) {
        for (ResourceLock lock : AnnotationSupport.findRepeatableAnnotations(element, ResourceLock.class))
            if (lock.value().equals(Workstation.LOCK)) return true;
        return false;
    }
}
