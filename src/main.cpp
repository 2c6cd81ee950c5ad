// Entry point (being wired).
int main() { return 0; }
