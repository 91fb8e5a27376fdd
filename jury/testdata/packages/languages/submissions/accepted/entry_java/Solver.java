// The entry point is this class, not Main: submissions.yaml says so.
public class Solver {
  public static void main(String[] args) throws java.io.IOException {
    long[] v = Reader.two();
    System.out.println(v[0] + v[1]);
  }
}
