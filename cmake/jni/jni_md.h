/* JNI machine definitions for Windows, 32-bit and 64-bit: long is 32 bits
   on both, and x86-64 has one calling convention, so __stdcall is ignored. */
#ifndef JNI_MD_H
#define JNI_MD_H
#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall
typedef long jint;
typedef long long jlong;
typedef signed char jbyte;
#endif
