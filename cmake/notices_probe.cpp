// Links the program's system libraries and nothing else, for reading which ones it loads.
int main() { return 0; }
