import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;

class Reader {
  static long[] two() throws IOException {
    String[] w = new BufferedReader(new InputStreamReader(System.in)).readLine().trim().split(" ");
    return new long[] {Long.parseLong(w[0]), Long.parseLong(w[1])};
  }
}
