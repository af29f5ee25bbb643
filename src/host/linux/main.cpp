// Placeholder entry point; the Linux program's command line is built next.
int main() { return 0; }
