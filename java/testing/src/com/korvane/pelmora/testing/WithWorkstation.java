package com.korvane.pelmora.testing;

import java.lang.annotation.Documented;
import java.lang.annotation.ElementType;
import java.lang.annotation.Inherited;
import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;
import java.lang.annotation.Target;
import org.junit.jupiter.api.extension.ExtendWith;
import org.junit.jupiter.api.parallel.ResourceLock;

/**
 * A fresh emulated workstation for each test of the class (or one for the
 * whole class with {@code perClass = true}), passed to every parameter and
 * field of type {@link Workstation}. The tests hold the workstation's
 * resource lock, so with JUnit's parallel mode on they run one at a time
 * while other tests go on in parallel. See {@link FreshWorkstation} for what
 * happens after each test.
 */
@Target({ElementType.TYPE, ElementType.METHOD})
@Retention(RetentionPolicy.RUNTIME)
@Documented
@Inherited
@ExtendWith(FreshWorkstation.class)
@ResourceLock(Workstation.LOCK)
public @interface WithWorkstation {
    /** One workstation for all tests of the class, made before the first and removed after the last. */
    boolean perClass() default false;
}
